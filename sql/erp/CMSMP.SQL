CREATE TABLE [dbo].[CMSMP] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MP001] [char](1) NOT NULL,
	[MP002] [char](4) NOT NULL,
	[MP003] [varchar](10) NULL,
	[MP004] [char](8) NOT NULL,
	[MP005] [varchar](10) NULL,
	[MP006] [numeric](20, 6) NULL,
	CONSTRAINT [PK_CMSMP] PRIMARY KEY CLUSTERED ([MP001], [MP002], [MP004]) ON [PRIMARY]
) ON [PRIMARY]
GO
