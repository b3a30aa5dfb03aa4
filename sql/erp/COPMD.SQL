CREATE TABLE [dbo].[COPMD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MD001] [varchar](10) NOT NULL,
	[MD002] [varchar](6) NOT NULL,
	[MD003] [nvarchar](72) NULL,
	[MD004] [nvarchar](72) NULL,
	[MD005] [nvarchar](255) NULL,
	[MD006] [nvarchar](72) NULL,
	[MD007] [nvarchar](30) NULL,
	[MD008] [varchar](20) NULL,
	[MD009] [varchar](20) NULL,
	[MD010] [varchar](20) NULL,
	CONSTRAINT [PK_COPMD] PRIMARY KEY CLUSTERED ([MD001], [MD002]) ON [PRIMARY]
) ON [PRIMARY]
GO
