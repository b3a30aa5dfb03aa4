CREATE TABLE [dbo].[QMSMD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MD001] [varchar](10) NOT NULL,
	[MD004] [varchar](10) NULL,
	[MD005] [varchar](10) NULL,
	[MD006] [varchar](10) NULL,
	CONSTRAINT [PK_QMSMD] PRIMARY KEY CLUSTERED ([MD001]) ON [PRIMARY]
) ON [PRIMARY]
GO
