CREATE TABLE [dbo].[PURMD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MD001] [varchar](10) NOT NULL,
	[MD002] [varchar](40) NOT NULL,
	[MD003] [char](1) NULL,
	[MD004] [varchar](30) NULL,
	[MD005] [varchar](20) NULL,
	[MD006] [varchar](10) NOT NULL,
	[MD007] [char](1) NULL,
	CONSTRAINT [PK_PURMD] PRIMARY KEY CLUSTERED ([MD001], [MD002], [MD006]) ON [PRIMARY]
) ON [PRIMARY]
GO
