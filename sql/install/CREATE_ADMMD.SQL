/* 欄位名稱 */
CREATE TABLE [dbo].[ADMMD] (
	[MD001] [varchar](30) NOT NULL,
	[MD002] [varchar](4) NULL,
	[MD003] [varchar](30) NOT NULL,
	[MD004] [varchar](60) NULL,
	[MD005] [varchar](20) NULL,
	[MD006] [varchar](10) NULL,
	[MD007] [varchar](10) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_ADMMD] PRIMARY KEY CLUSTERED ([MD001], [MD003]) ON [PRIMARY]
) ON [PRIMARY]
GO
