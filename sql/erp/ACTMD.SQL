CREATE TABLE [dbo].[ACTMD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MD001] [varchar](20) NOT NULL,
	[MD002] [varchar](6) NOT NULL,
	[MD003] [char](4) NOT NULL,
	[MD004] [char](2) NOT NULL,
	[MD005] [numeric](20, 6) NULL,
	[MD006] [numeric](20, 6) NULL,
	[MD007] [varchar](4) NOT NULL,
	[MD008] [numeric](20, 6) NULL,
	[MD009] [numeric](20, 6) NULL,
	CONSTRAINT [PK_ACTMD] PRIMARY KEY CLUSTERED ([MD001], [MD002], [MD003], [MD004], [MD007]) ON [PRIMARY]
) ON [PRIMARY]
GO
