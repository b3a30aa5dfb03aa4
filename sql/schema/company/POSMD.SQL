/* 每月門市電子發票 */
CREATE TABLE [dbo].[POSMD] (
	[MD001] [varchar](6) NOT NULL,
	[MD002] [varchar](2) NOT NULL,
	[MD003] [varchar](6) NOT NULL,
	[MD004] [varchar](4) NOT NULL,
	[MD005] [varchar](6) NULL,
	[MD006] [varchar](2) NOT NULL,
	[MD007] [varchar](8) NULL,
	[MD008] [varchar](8) NULL,
	[MD009] [varchar](8) NULL,
	[MD010] [int] NULL,
	[MD011] [int] NOT NULL,
	[MD012] [varchar](8) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_POSMD] PRIMARY KEY CLUSTERED ([MD001], [MD002], [MD003], [MD006], [MD004], [MD011]) ON [PRIMARY]
) ON [PRIMARY]
GO
