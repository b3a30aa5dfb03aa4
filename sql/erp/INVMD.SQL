CREATE TABLE [dbo].[INVMD] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MD001] [varchar](40) NOT NULL,
	[MD002] [varchar](4) NOT NULL,
	[MD003] [numeric](20, 6) NULL,
	[MD004] [numeric](20, 6) NULL,
	CONSTRAINT [PK_INVMD] PRIMARY KEY CLUSTERED ([MD001], [MD002]) ON [PRIMARY]
) ON [PRIMARY]
GO
